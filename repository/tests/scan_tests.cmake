# Scanning: naming and list rules, the SANE session on the test backend, the scan dialog.
orvo_add_test(tst_scan_naming tst_scan_naming.cpp)
target_link_libraries(tst_scan_naming PRIVATE orvo_scan_core)
orvo_add_test(tst_scan_sane tst_scan_sane.cpp)
target_link_libraries(tst_scan_sane PRIVATE orvo_scan_core)
orvo_add_test(tst_scan_dlg tst_scan_dlg.cpp)
target_link_libraries(tst_scan_dlg PRIVATE orvo_scan)
