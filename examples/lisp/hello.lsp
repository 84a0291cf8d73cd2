;; Greets the user on the command line.
(defun c:hello ()
  (princ "\nHello from an encrypted LISP file.")
  (princ))
