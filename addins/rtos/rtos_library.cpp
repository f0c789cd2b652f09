// The real-time OS window library.
