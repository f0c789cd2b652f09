// The transport library: the COM_ functions and the links behind them.
