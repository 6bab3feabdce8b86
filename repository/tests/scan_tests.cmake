# Scanning: naming and list rules, the SANE session on the test backend, the scan dialog.
orvo_add_test(tst_scan_naming tst_scan_naming.cpp)
target_link_libraries(tst_scan_naming PRIVATE orvo_scan_core)
orvo_add_test(tst_scan_sane tst_scan_sane.cpp)
target_link_libraries(tst_scan_sane PRIVATE orvo_scan_core)
orvo_add_test(tst_scan_dlg tst_scan_dlg.cpp)
target_link_libraries(tst_scan_dlg PRIVATE orvo_scan)
# It runs in seconds; now and then its feeder-jam case never sees the scan end (under investigation),
# and test.sh runs a failed test once more, so a hang costs two minutes rather than five.
set_tests_properties(tst_scan_dlg PROPERTIES TIMEOUT 120)
