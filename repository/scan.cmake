# Scanning through SANE into TIFF files.
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)

# Naming, scan list, scan state and the SANE session without widgets, so tests and plug-in
# support can use them without a dialog.
add_library(orvo_scan_core STATIC scan_naming.cpp scan_list.cpp scan_state.cpp scan_tiff.cpp sane_session.cpp
    scan_batch.cpp)
target_include_directories(orvo_scan_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvo_scan_core PUBLIC orvo_core Qt6::Concurrent PRIVATE PkgConfig::SANE PkgConfig::LIBTIFF)

# The scan dialog and the scanner's source and settings dialogs.
add_library(orvo_scan STATIC scan_dlg.cpp scan_options_dlg.cpp scan_source_dlg.cpp)
target_link_libraries(orvo_scan PUBLIC orvo_scan_core orvo_shell_forms Qt6::Widgets)
