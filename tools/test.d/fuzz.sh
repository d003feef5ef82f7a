# The script fuzz target for 60 seconds (natively, with clang); no display needed.
"$(dirname "${BASH_SOURCE[0]}")/../fuzz" 60
