#!/usr/bin/env bash
# Sources the generated bash completion and asks it what bash would: each case is the words
# typed so far and the words the completion must offer (and, after "!", must not).
set -u
source "$1"
failures=0
check() {
  local line=$1; shift
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _sigilcraft
  local offered=" ${COMPREPLY[*]} " want
  for want in "$@"; do
    if [[ $want == !* ]]; then
      [[ $offered != *" ${want#!} "* ]] && continue
    else
      [[ $offered == *" $want "* ]] && continue
    fi
    echo "'$line' offers [${COMPREPLY[*]}]; expected $want" >&2
    failures=$((failures + 1))
  done
}
check "sigilcraft bu" build '!render'
check "sigilcraft re" render
check "sigilcraft build --ic" --icon
check "sigilcraft build logo.svg --a" --all '!--add-layer'
check "sigilcraft edit Doc.sigilcraft --export-format " icns iconset
check "sigilcraft edit Doc.sigilcraft --add-layer rounded-" rounded-rectangle rounded-square
check "sigilcraft build Doc --target " MACO Wind iOS WFAV SFRI
check "sigilcraft build Doc --style macC" macCircle
check "sigilcraft render --mode " build editor preview clipboard
check "sigilcraft export Doc --format " png tiff '!icns'
check "sigilcraft -" --help --version
exit $((failures > 0))
