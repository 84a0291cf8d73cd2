;; Makes a layer current, creating it first when it is missing.
(defun set-layer (name color)
  (if (not (tblsearch "LAYER" name))
    (command "_.-LAYER" "_New" name "_Color" color name ""))
  (setvar "CLAYER" name))

(defun c:notes () (set-layer "NOTES" 3) (princ))
