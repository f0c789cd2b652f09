// The core library: target control, symbols, loaders, evaluator, assembler.
