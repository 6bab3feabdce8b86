/* OrvBlobs: moves whole document files between local files and the stored content of the
 * DOC_DEPOT and HISTORY tables.
 *
 * Every call is complete in itself: it reads [DBASE] ODBC, UserID, Password and OWNER from
 * ORVO_ORA.INI in the configuration directory ($ORVO_CONFIG_DIR, else ~/.config/orvo), finds the
 * database through that ODBC data source, speaks to it with the database's own client library
 * (SQLite's on its file, libpq to a PostgreSQL server) and moves the file. A stored
 * content lies in pieces of a megabyte beside its row, so a document of any size moves in bounded
 * memory, at most a few megabytes whatever its size; content stored whole in the DOCUMENT column
 * by an earlier release is still fetched, in ranges. Calls may run on several threads at once;
 * they share nothing but a few idle connections, which a call leaves for the next one on the same
 * database with the same settings (each used by one call at a time; one idle for more than a
 * minute is closed by the next call).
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

/* Replaces the DOC_DEPOT row of depotId by a new row with REF_COUNT 1 whose content is the file's
 * and whose DATE_TIME is the moment of storing (the database's clock). The other columns of the
 * new row are empty for the caller to fill in. A store is one transaction: a call killed midway
 * leaves the tables as they were. */
int Orv_SendDocumentToServer(int depotId, const char* filePath);

/* Adds the HISTORY row (SIGNATURE, DOCID) whose content is the file's. A signature that
 * already exists is a failure. */
int Orv_SendDocumentToServerHistory(int documentId, const char* signature, const char* filePath);

/* Writes the content of the DOC_DEPOT row of depotId to filePath, replacing what the file held. No
 * file is created when the row does not exist (100) or its content is empty or absent (success);
 * in the second case a file already at filePath is emptied, so it never passes for the document. */
int Orv_GetFileFromServer(int depotId, const char* filePath);

/* As Orv_GetFileFromServer, for the HISTORY row of the signature. */
int Orv_GetFileFromServerHistory(const char* signature, const char* filePath);

#ifdef __cplusplus
}
#endif

#endif /* ORVBLOBS_H */
