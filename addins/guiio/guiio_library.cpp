// The GUI input/output panel library.
