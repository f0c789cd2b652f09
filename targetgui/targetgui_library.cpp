// The target GUI library: command language, error table, start-up settings.
