library(testthat)
library(dendrokit)

test_check("dendrokit")
