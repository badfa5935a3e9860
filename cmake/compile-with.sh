#!/bin/sh
# A compiler launcher that hands the compilation to another compiler:
#   compile-with.sh OTHER COMPILER ARGUMENTS...
# runs OTHER ARGUMENTS... (the build's own COMPILER is left out). The
# arguments are the build's own, so they must mean the same to both.
other=$1
shift 2
exec "$other" "$@"
