# Configures a CMake preset. Sourced by the scripts; defines a function only.

# qm_configure PRESET: cmake --preset PRESET, quietly but for errors. A build folder configured
# with another generator (the presets used Unix Makefiles before Ninja) is configured afresh
# (its cache goes, its outputs are rebuilt) rather than refused.
qm_configure() {
  local output
  if output=$(cmake --preset "$1" 2>&1 >/dev/null); then
    return 0
  fi
  if grep -q 'Does not match the generator used previously' <<<"$output"; then
    cmake --preset "$1" --fresh >/dev/null
    return
  fi
  printf '%s\n' "$output" >&2
  return 1
}
