# The tests of the real PalvexCF.exe under Wine, registered in the native
# build's CTest. PALVEX_WINDOWS_BIN is the Windows build's directory, holding
# PalvexCF.exe and tests/wine/palvex_driver.exe.
#
# One fixture starts an Xvfb and a fresh Wine prefix for the whole run and
# ends them afterwards, even when a scenario fails; the scenarios share that
# one virtual desktop and so hold the "wine" lock, one at a time. The session
# lives in this build tree, so runs from other build trees go on beside it; a
# second run in this tree while one goes on ends at once, naming the first
# (wine_session.sh).

set(PALVEX_WINE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PALVEX_WINE_STATE ${CMAKE_BINARY_DIR}/wine-session)
get_filename_component(PALVEX_WINDOWS_BIN_ABS ${PALVEX_WINDOWS_BIN} ABSOLUTE)

add_test(NAME wine.session.start
  COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh start ${PALVEX_WINE_STATE})
set_tests_properties(wine.session.start PROPERTIES
  FIXTURES_SETUP palvex_wine RESOURCE_LOCK wine TIMEOUT 400)

add_test(NAME wine.session.stop
  COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh stop ${PALVEX_WINE_STATE})
set_tests_properties(wine.session.stop PROPERTIES
  FIXTURES_CLEANUP palvex_wine RESOURCE_LOCK wine TIMEOUT 120)

# The scenarios come from the rows of scenarios.def, which the driver builds
# its table from as well: each test row is wine.NAME, in the session its row
# names (see there).
set(PALVEX_WINE_DPIS 120 144)  # the other DPIs of the every_dpi rows' sessions

# The soak (scripts/soak) starts and stops a Wine session of its own, also
# when it fails; the lock keeps it apart from the other scenarios, whose CPU
# load would worsen Wine's timing. Its seed is fixed, so that every run takes
# the same actions (scripts/soak alone draws one).
set(PALVEX_SOAK_SEED 20240611)
set(PALVEX_WINE_OWN_SESSION_soak
  bash ${PROJECT_SOURCE_DIR}/scripts/soak 2.5 --bin ${PALVEX_WINDOWS_BIN_ABS}
  --state ${CMAKE_BINARY_DIR}/soak-session --seed ${PALVEX_SOAK_SEED})

# The session at another DPI (LogPixels in a fresh prefix), started once for
# the rows that run there.
function(palvex_wine_dpi_session dpi)
  if(TEST wine.dpi${dpi}.session.start)
    return()
  endif()
  set(state ${CMAKE_BINARY_DIR}/wine-session-${dpi}dpi)
  add_test(NAME wine.dpi${dpi}.session.start
    COMMAND ${CMAKE_COMMAND} -E env PALVEX_WINE_DPI=${dpi}
            bash ${PALVEX_WINE_DIR}/wine_session.sh start ${state})
  add_test(NAME wine.dpi${dpi}.session.stop
    COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh stop ${state})
  set_tests_properties(wine.dpi${dpi}.session.start PROPERTIES
    FIXTURES_SETUP palvex_wine_${dpi} RESOURCE_LOCK wine TIMEOUT 400)
  set_tests_properties(wine.dpi${dpi}.session.stop PROPERTIES
    FIXTURES_CLEANUP palvex_wine_${dpi} RESOURCE_LOCK wine TIMEOUT 120)
endfunction()

# One test row: wine.NAME on its session.
function(palvex_wine_test name session seconds)
  if(session STREQUAL "own")
    if(NOT DEFINED PALVEX_WINE_OWN_SESSION_${name})
      message(FATAL_ERROR "scenarios.def: ${name} runs in a session of its own, which "
                          "wine_tests.cmake does not name (PALVEX_WINE_OWN_SESSION_${name})")
    endif()
    add_test(NAME wine.${name} COMMAND ${PALVEX_WINE_OWN_SESSION_${name}})
    set_tests_properties(wine.${name} PROPERTIES RESOURCE_LOCK wine TIMEOUT ${seconds})
    return()
  endif()
  add_test(NAME wine.${name}
    COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh run ${PALVEX_WINE_STATE}
            ${PALVEX_WINDOWS_BIN_ABS} ${name})
  set_tests_properties(wine.${name} PROPERTIES
    FIXTURES_REQUIRED palvex_wine RESOURCE_LOCK wine TIMEOUT ${seconds})
  if(session STREQUAL "main")
    return()
  elseif(NOT session STREQUAL "every_dpi")
    message(FATAL_ERROR "scenarios.def: ${name} names no session that CTest knows: ${session}")
  endif()
  foreach(dpi ${PALVEX_WINE_DPIS})
    palvex_wine_dpi_session(${dpi})
    add_test(NAME wine.${name}${dpi}
      COMMAND ${CMAKE_COMMAND} -E env PALVEX_SESSION_DPI=${dpi}
              bash ${PALVEX_WINE_DIR}/wine_session.sh run ${CMAKE_BINARY_DIR}/wine-session-${dpi}dpi
              ${PALVEX_WINDOWS_BIN_ABS} ${name})
    set_tests_properties(wine.${name}${dpi} PROPERTIES
      FIXTURES_REQUIRED palvex_wine_${dpi} RESOURCE_LOCK wine TIMEOUT ${seconds})
  endforeach()
endfunction()

set(palvex_row_field "[ ]*([^,]*)[ ]*")
set(palvex_scenario_row
  "^PALVEX_SCENARIO\\(\"([^\"]+)\",${palvex_row_field},[ ]*\"([^\"]*)\",${palvex_row_field},${palvex_row_field},${palvex_row_field},${palvex_row_field},${palvex_row_field}\\)$")
set(palvex_fullscreen_row
  "^PALVEX_FULLSCREEN\\(\"([^\"]+)\",[ ]*\"([^\"]*)\",${palvex_row_field}\\)$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PALVEX_WINE_DIR}/scenarios.def)
file(STRINGS ${PALVEX_WINE_DIR}/scenarios.def palvex_rows REGEX "^PALVEX_")
foreach(row IN LISTS palvex_rows)
  if(row MATCHES "${palvex_scenario_row}")
    # NAME FUNCTION GAME ROLE DESKTOP SESSION CTEST_SECONDS WATCHDOG
    if(CMAKE_MATCH_4 STREQUAL "test")
      palvex_wine_test(${CMAKE_MATCH_1} ${CMAKE_MATCH_6} ${CMAKE_MATCH_7})
    elseif(NOT CMAKE_MATCH_6 STREQUAL "none")
      message(FATAL_ERROR "scenarios.def: ${CMAKE_MATCH_1} is no test but names a session")
    endif()
  elseif(row MATCHES "${palvex_fullscreen_row}")
    if(CMAKE_MATCH_2 STREQUAL "")
      palvex_wine_test(fullscreen-${CMAKE_MATCH_1} main 240)
    else()
      palvex_wine_test(fullscreen-${CMAKE_MATCH_1}-${CMAKE_MATCH_2} main 240)
    endif()
  else()
    message(FATAL_ERROR "scenarios.def: a row that CTest cannot read: ${row}")
  endif()
endforeach()

# What a player downloads (tests/release/check_exe.sh), which needs no Wine:
# a PE32 i386 GUI exe without MinGW runtime DLLs, that imports only DLLs that
# Windows takes from its own folder, embeds its manifest and carries no time.
# The check must catch a DLL that could be planted beside the exe.
set(PALVEX_CHECK_EXE ${PROJECT_SOURCE_DIR}/tests/release/check_exe.sh)
add_test(NAME release.exe
  COMMAND bash ${PALVEX_CHECK_EXE} ${PALVEX_WINDOWS_BIN_ABS}/PalvexCF.exe)
add_test(NAME release.exe.catches_plantable_import
  COMMAND bash ${PALVEX_CHECK_EXE} ${PALVEX_WINDOWS_BIN_ABS}/tests/wine/palvex_driver.exe)
set_tests_properties(release.exe PROPERTIES TIMEOUT 60)
set_tests_properties(release.exe.catches_plantable_import PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "FAIL imports only KnownDLLs: VERSION.dll")

# Two runs of scripts/release on these sources, copied to different paths and
# committed alike, give the same exe, zip and BUILDINFO.txt. Its builds load
# every core: the lock keeps them apart from Wine.
add_test(NAME release.reproducible
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release/reproducible.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/release-reproducible)
set_tests_properties(release.reproducible PROPERTIES RESOURCE_LOCK wine TIMEOUT 600)

