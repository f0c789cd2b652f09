// The library whose one compile precompiles the headers every Qt test
// program parses (cmake/QelvarTestCompiler.cmake); it holds no code.
