radix 8
