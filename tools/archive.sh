# The Debian archive this machine is configured with, for its own release: sourced by
# tools/setup, which fetches the HLSL compiler's source from it, and by the set-up's test.
debian_archive() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk -v c="$codename" '
      /^URIs:/ { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == c) found = uri }
      /^$/ { uri = "" }
      END { print found }' /etc/apt/sources.list.d/debian.sources
  else
    awk -v c="$codename" '$1 == "deb" && $0 ~ (" " c " ") {
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/) { print $i; exit } }' /etc/apt/sources.list
  fi
}
