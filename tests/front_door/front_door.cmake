# What a newcomer meets first: the README's commands as typed in a fresh clone,
# the sources as clang-format leaves them, scripts/run's headless picture of the
# tool, and the zip that scripts/release makes. Each works on its own copy under
# this build tree.
set(PALVEX_FRONT_DOOR ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME front_door.commands_as_typed
  COMMAND bash ${PALVEX_FRONT_DOOR}/commands_as_typed.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/front-door/commands)
set_tests_properties(front_door.commands_as_typed PROPERTIES TIMEOUT 120)

add_test(NAME front_door.clang_format
  COMMAND bash -c "cd \"$1\" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror"
          check ${PROJECT_SOURCE_DIR})
set_tests_properties(front_door.clang_format PROPERTIES TIMEOUT 120)

# In an Xvfb and a Wine prefix of its own; the lock keeps its Wine start-up
# apart from the timed Wine scenarios.
add_test(NAME front_door.run_screenshot
  COMMAND bash ${PALVEX_FRONT_DOOR}/run_screenshot.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/front-door/run)
set_tests_properties(front_door.run_screenshot PROPERTIES TIMEOUT 400 RESOURCE_LOCK wine)

# A whole release build loads every core, as release.reproducible does.
add_test(NAME release.zip
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release/check_zip.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/front-door/release)
set_tests_properties(release.zip PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine)

# The player's notes as scripts/release writes them pass the zip's check of
# 使用说明.txt, and the check fails, naming the line, on each kind of Markdown
# put back by hand. No build: only the README and the release's own scripts.
add_test(NAME release.notes
  COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/release/notes_check.py ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/front-door/notes ${PROJECT_VERSION})
set_tests_properties(release.notes PROPERTIES TIMEOUT 60)

# scripts/soak alone in a fresh clone, for a minute: it builds what it starts
# (the stand-in games too) and runs in a Wine session of its own.
add_test(NAME front_door.soak_fresh_clone
  COMMAND bash ${PALVEX_FRONT_DOOR}/soak_fresh_clone.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/front-door/soak ${PALVEX_SOAK_SEED})
set_tests_properties(front_door.soak_fresh_clone PROPERTIES TIMEOUT 900 RESOURCE_LOCK wine)
