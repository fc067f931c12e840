# Writes the grant-resolution seed that carries the program's own data, framed as the fuzz
# target reads it: the grant on the first line, the catalogue after it. A JSON text holds no raw
# line break inside a string, so dropping them puts the grant on one line unchanged.
#   cmake -DGRANT=<grant.json> -DCATALOGUE=<catalogue.json> -DOUTPUT=<seed> -P grant_seed.cmake
file(READ "${GRANT}" grant)
string(REGEX REPLACE "[\r\n]+" "" grant "${grant}")
file(READ "${CATALOGUE}" catalogue)
file(WRITE "${OUTPUT}.tmp" "${grant}\n${catalogue}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
