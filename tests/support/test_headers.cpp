// The libraries whose one compile each precompiles the headers the test
// programs parse (cmake/QelvarTestCompiler.cmake); they hold no code.
