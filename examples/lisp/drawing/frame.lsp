;; Draws a rectangular frame between two picked corners.
(defun c:frame (/ p1 p2)
  (setq p1 (getpoint "\nFirst corner: ")
        p2 (getcorner p1 "\nOpposite corner: "))
  (command "_.RECTANG" p1 p2)
  (princ))
