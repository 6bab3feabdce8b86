/* OrvBlobs: moves whole document files between local files and the DOCUMENT columns of the
 * DOC_DEPOT and HISTORY tables, over ODBC.
 *
 * Every call is complete in itself: it reads [DBASE] ODBC, UserID, Password and OWNER from
 * ORVO_ORA.INI in the configuration directory ($ORVO_CONFIG_DIR, else ~/.config/orvo), connects
 * to that ODBC data source, moves the file in pieces and disconnects. A fetch holds at most a few
 * megabytes of a document in memory whatever its size: from PostgreSQL it reads the document in
 * ranges within one snapshot, from SQLite it reads the data source's database file directly
 * through SQLite's incremental blob interface. Calls share no state and may run on several
 * threads at once.
 *
 * Strings are NUL-terminated and in the system encoding (UTF-8); file paths may be of any length.
 *
 * Return values are ODBC return codes:
 *    0 (SQL_SUCCESS), 1 (SQL_SUCCESS_WITH_INFO)  success;
 *  100 (SQL_NO_DATA)                              a fetch found no such row;
 *   -1 (SQL_ERROR), -2 (SQL_INVALID_HANDLE), any other value  failure.
 * A failed call changes nothing: a store leaves the tables as they were, a fetch creates no file
 * and leaves an existing file at the target path as it was.
 */
#ifndef ORVBLOBS_H
#define ORVBLOBS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the DOC_DEPOT row of depotId by a new row with REF_COUNT 1 whose DOCUMENT is the file's
 * content and whose DATE_TIME is the moment of storing (the database's clock). The other columns
 * of the new row are empty for the caller to fill in. */
int Orv_SendDocumentToServer(int depotId, const char* filePath);

/* Adds the HISTORY row (SIGNATURE, DOCID) whose DOCUMENT is the file's content. A signature that
 * already exists is a failure. */
int Orv_SendDocumentToServerHistory(int documentId, const char* signature, const char* filePath);

/* Writes the DOCUMENT of the DOC_DEPOT row of depotId to filePath, replacing its content. No file
 * is created when the row does not exist (100) or its DOCUMENT is empty or NULL (success); in the
 * second case a file already at filePath is emptied, so it never passes for the document. */
int Orv_GetFileFromServer(int depotId, const char* filePath);

/* As Orv_GetFileFromServer, for the HISTORY row of the signature. */
int Orv_GetFileFromServerHistory(const char* signature, const char* filePath);

#ifdef __cplusplus
}
#endif

#endif /* ORVBLOBS_H */
