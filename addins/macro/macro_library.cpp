// The macro engine and its custom windows.
