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

# The scenarios with the GDI stand-in, then those with the full-screen stand-in
# games (scenario_fullscreen.cpp). fullscreen-d3d9-held once missed its show
# under load: the display switch inside the tool's tick waited 2 s for
# WM_DISPLAYCHANGE to reach the launching explorer's window, which no thread
# read; the driver now runs in the prefix's own desktop (wine_session.sh).
foreach(scenario layout keyboard mouse single-instance resources pixels watcher behaviour centring
        f9-toggle f9-without-c1 f9-without-game lookalike-titles two-games busy-game
        fullscreen-d3d9 fullscreen-d3d9-without-c1 fullscreen-d3d9-reset-fails
        fullscreen-d3d9-held
        fullscreen-d3d9-no-device
        fullscreen-d3d9-reset-hangs
        fullscreen-d3d9-closes-before-click
        fullscreen-d3d9-two-games
        fullscreen-dxgi fullscreen-dxgi-without-c1 fullscreen-dxgi-reset-fails
        fullscreen-modeset fullscreen-modeset-without-c1 fullscreen-modeset-reset-fails)
  add_test(NAME wine.${scenario}
    COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh run ${PALVEX_WINE_STATE}
            ${PALVEX_WINDOWS_BIN_ABS} ${scenario})
  set_tests_properties(wine.${scenario} PROPERTIES
    FIXTURES_REQUIRED palvex_wine RESOURCE_LOCK wine TIMEOUT 240)
endforeach()

# A short soak (scripts/soak) in a Wine session of its own, which the script
# starts and stops itself, also when it fails; the lock keeps it apart from the
# other scenarios, whose CPU load would worsen Wine's timing. Its seed is fixed,
# so that every run takes the same actions (scripts/soak alone draws one).
set(PALVEX_SOAK_SEED 20240611)
add_test(NAME wine.soak
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/soak 2.5 --bin ${PALVEX_WINDOWS_BIN_ABS}
          --state ${CMAKE_BINARY_DIR}/soak-session --seed ${PALVEX_SOAK_SEED})
set_tests_properties(wine.soak PROPERTIES RESOURCE_LOCK wine TIMEOUT 600)

# What a player downloads (tests/release/check_exe.sh), which needs no Wine:
# a PE32 i386 GUI exe without MinGW runtime DLLs, that imports only DLLs that
# Windows takes from its own folder, embeds its manifest and carries no time.
# The check must catch a DLL that could be planted beside the exe, and COMCTL32
# without the manifest that sends the loader to the side-by-side store.
set(PALVEX_CHECK_EXE ${PROJECT_SOURCE_DIR}/tests/release/check_exe.sh)
add_test(NAME release.exe
  COMMAND bash ${PALVEX_CHECK_EXE} ${PALVEX_WINDOWS_BIN_ABS}/PalvexCF.exe)
add_test(NAME release.exe.catches_plantable_import
  COMMAND bash ${PALVEX_CHECK_EXE} ${PALVEX_WINDOWS_BIN_ABS}/tests/wine/palvex_driver.exe)
add_test(NAME release.exe.catches_comctl32_without_manifest
  COMMAND bash -c "i686-w64-mingw32-objcopy -R .rsrc \"$1\" \"$2\" && bash \"$3\" \"$2\""
          check ${PALVEX_WINDOWS_BIN_ABS}/PalvexCF.exe
          ${CMAKE_BINARY_DIR}/release-without-resources.exe ${PALVEX_CHECK_EXE})
set_tests_properties(release.exe PROPERTIES TIMEOUT 60)
set_tests_properties(release.exe.catches_plantable_import PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "FAIL imports only KnownDLLs: VERSION.dll")
set_tests_properties(release.exe.catches_comctl32_without_manifest PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "FAIL imports only KnownDLLs: COMCTL32.DLL")

# Two clean cross builds of these sources, copied to different paths, give the
# same exe. Its builds load every core: the lock keeps them apart from Wine.
add_test(NAME release.reproducible
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release/reproducible.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/release-reproducible)
set_tests_properties(release.reproducible PROPERTIES RESOURCE_LOCK wine TIMEOUT 300)

# The window at the session's 96 dpi and, in sessions of their own, at 120
# and 144 dpi (LogPixels in a fresh prefix); each also moves it to a monitor
# of another DPI and back (scenario_dpi.cpp).
add_test(NAME wine.dpi
  COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh run ${PALVEX_WINE_STATE}
          ${PALVEX_WINDOWS_BIN_ABS} dpi)
set_tests_properties(wine.dpi PROPERTIES FIXTURES_REQUIRED palvex_wine RESOURCE_LOCK wine TIMEOUT 240)
# In the 96-dpi session: the DPI that a 150 % laptop gives at each of the
# tool's display switches while it is minimized, and a DPI change behind the
# close question (scenario_dpi.cpp).
foreach(scenario dpi-switches dpi-question)
  add_test(NAME wine.${scenario}
    COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh run ${PALVEX_WINE_STATE}
            ${PALVEX_WINDOWS_BIN_ABS} ${scenario})
  set_tests_properties(wine.${scenario} PROPERTIES
    FIXTURES_REQUIRED palvex_wine RESOURCE_LOCK wine TIMEOUT 240)
endforeach()
foreach(dpi 120 144)
  set(palvex_dpi_state ${CMAKE_BINARY_DIR}/wine-session-${dpi}dpi)
  add_test(NAME wine.dpi${dpi}.session.start
    COMMAND ${CMAKE_COMMAND} -E env PALVEX_WINE_DPI=${dpi}
            bash ${PALVEX_WINE_DIR}/wine_session.sh start ${palvex_dpi_state})
  add_test(NAME wine.dpi${dpi}.session.stop
    COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh stop ${palvex_dpi_state})
  add_test(NAME wine.dpi${dpi}
    COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh run ${palvex_dpi_state}
            ${PALVEX_WINDOWS_BIN_ABS} dpi)
  set_tests_properties(wine.dpi${dpi}.session.start PROPERTIES
    FIXTURES_SETUP palvex_wine_${dpi} RESOURCE_LOCK wine TIMEOUT 400)
  set_tests_properties(wine.dpi${dpi}.session.stop PROPERTIES
    FIXTURES_CLEANUP palvex_wine_${dpi} RESOURCE_LOCK wine TIMEOUT 120)
  set_tests_properties(wine.dpi${dpi} PROPERTIES
    FIXTURES_REQUIRED palvex_wine_${dpi} RESOURCE_LOCK wine TIMEOUT 240)
endforeach()

# Every label shows its whole text in fonts made at 96, 120, 144, 168 and 192
# dpi, as after WM_DPICHANGED to a monitor of that DPI (scenario_texts.cpp):
# in the 96-dpi session and in the two that start at 120 and 144 dpi, whose
# prefixes wine.dpi120 and wine.dpi144 start anyway. A prefix of its own at
# 168 or 192 dpi would cost a start-up for the same figures: fonts of a given
# pixel height measure the same whatever DPI the prefix starts at.
add_test(NAME wine.texts
  COMMAND bash ${PALVEX_WINE_DIR}/wine_session.sh run ${PALVEX_WINE_STATE}
          ${PALVEX_WINDOWS_BIN_ABS} texts)
set_tests_properties(wine.texts PROPERTIES FIXTURES_REQUIRED palvex_wine RESOURCE_LOCK wine TIMEOUT 240)
foreach(dpi 120 144)
  add_test(NAME wine.texts${dpi}
    COMMAND ${CMAKE_COMMAND} -E env PALVEX_TEXTS_SCREEN_DPI=${dpi}
            bash ${PALVEX_WINE_DIR}/wine_session.sh run ${CMAKE_BINARY_DIR}/wine-session-${dpi}dpi
            ${PALVEX_WINDOWS_BIN_ABS} texts)
  set_tests_properties(wine.texts${dpi} PROPERTIES
    FIXTURES_REQUIRED palvex_wine_${dpi} RESOURCE_LOCK wine TIMEOUT 240)
endforeach()
