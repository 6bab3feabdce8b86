/* A sample plug-in in C, built against the public header alone: its command reports the drawers
 * with their documents and the folder open in the tree in a message box, and it notes every folder
 * opened in the status line. It changes nothing. */
#include <plugdock/vtx.h>

#include <stdio.h>
#include <string.h>

#define SAMPLE_ID 101

static char g_name[VTX_TEXT_BUFFER_SIZE];
static char g_description[VTX_TEXT_BUFFER_SIZE];
static char g_keywords[VTX_TEXT_BUFFER_SIZE];
static char g_date[VTX_TEXT_BUFFER_SIZE];
static char g_report[8192];

/* Appends one line to the report; what does not fit is left out. */
static void add_line(const char* line) {
    const size_t used = strlen(g_report);
    snprintf(g_report + used, sizeof g_report - used, "%s\n", line);
}

static void show(const char* text, int32_t (*call)(VtxRequest*)) {
    VtxRequest request = {0};
    request.argument.text = text;
    call(&request);
}

static void report(void) {
    VtxRequest count = {0};
    VtxRequest current = {0};
    intptr_t position;
    char line[VTX_TEXT_BUFFER_SIZE + 64];
    g_report[0] = '\0';
    count.index = -1;
    vtxGetFoldersCount(&count);
    for (position = 1; position <= count.index; ++position) {
        VtxFolderInfo info = {0};
        VtxRequest documents = {0};
        info.buffer_size = sizeof g_name;
        info.position = position;
        info.folder_id = -1;
        info.name = g_name;
        info.description = g_description;
        info.keywords = g_keywords;
        info.date = g_date;
        g_name[0] = '\0';
        vtxGetFolderInfo(&info);
        if (info.folder_id < 0)
            continue;
        documents.argument.value = info.folder_id;
        vtxGetDocumentsCount(&documents);
        snprintf(line, sizeof line, "%s (%ld documents)", g_name, (long)documents.index);
        add_line(line);
    }
    if (count.index < 1)
        add_line("No drawers to show.");
    current.value = -1;
    vtxGetCurrentFolderID(&current);
    snprintf(line, sizeof line, "Open folder: %ld; scanner state: %d", (long)current.value,
             (int)vtxIsScanning());
    add_line(line);
    snprintf(line, sizeof line, "Sample: %ld drawers reported", (long)(count.index < 0 ? 0 : count.index));
    show(line, vtxShowStatus);
    show(g_report, vtxShowMessage);
}

VTX_EXPORT int16_t VELTRANE_PLUGIN(int32_t code, intptr_t argument) {
    switch (code) {
    case VTX_CODE_IDENTIFY:
        return SAMPLE_ID;
    case VTX_CODE_REGISTER: {
        VtxRegistration* r = (VtxRegistration*)argument;
        r->identifier = SAMPLE_ID;
        r->caption = "Sample: Drawers";
        r->command = 1;
        return 0;
    }
    case VTX_CODE_COMMAND:
        report();
        return 0;
    case VTX_CODE_EVENT:
        if (argument == VTX_EVENT_FOLDER_OPENED)
            show("Sample: a folder was opened", vtxShowStatus);
        return 0;
    default:
        return 0;
    }
}
