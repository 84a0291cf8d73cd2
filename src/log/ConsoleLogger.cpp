#include "log/ConsoleLogger.h"

#include "log/ConsoleLine.h"

void ConsoleLogger::Info(const wxString& message) { WriteConsoleLine(stdout, "", message); }

void ConsoleLogger::Error(const wxString& message) { WriteConsoleLine(stdout, "[!] ", message); }
