radix 2
