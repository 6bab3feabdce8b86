/* A sample plug-in in C, built against the public header alone: its command reports the drawers
 * with their documents and the folder open in the tree, and it notes every folder opened. */
#include <plugdock/vtx.h>

#include <stdio.h>

#define SAMPLE_ID 101

static char g_name[VTX_TEXT_BUFFER_SIZE];
static char g_description[VTX_TEXT_BUFFER_SIZE];
static char g_keywords[VTX_TEXT_BUFFER_SIZE];
static char g_date[VTX_TEXT_BUFFER_SIZE];

static void report(void) {
    VtxRequest count = {0};
    VtxRequest current = {0};
    intptr_t position;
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
        fprintf(stderr, "sample_drawers: %s (%ld documents)\n", g_name, (long)documents.index);
    }
    current.value = -1;
    vtxGetCurrentFolderID(&current);
    fprintf(stderr, "sample_drawers: open folder %ld, scanner state %d\n", (long)current.value,
            (int)vtxIsScanning());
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
            fprintf(stderr, "sample_drawers: a folder was opened\n");
        return 0;
    default:
        return 0;
    }
}
