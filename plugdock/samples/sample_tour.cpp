// A sample plug-in in C++: a tour of the interface. Its menu command lists the drawers and their
// folders with their documents and, once the user agreed, creates a folder, adds a note to it,
// finds the note by name and by a custom search, and gives the Search command to the plug-in; the
// Search command then runs a custom search of its own, shows the first document found and hands
// the command back. What it does is reported in a message box and the status line.
#include <plugdock/vtx.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kIdentifier = 100;
constexpr int kTour = 1;
constexpr int kSearch = 2;

// A folder or document record with its own buffers, preset so that an unanswered request shows.
template <typename Info> struct Record {
    Info info{};
    std::array<std::array<char, VTX_TEXT_BUFFER_SIZE>, 4> texts{};
    Record() {
        info.buffer_size = VTX_TEXT_BUFFER_SIZE;
        info.name = texts[0].data();
        info.description = texts[1].data();
        info.keywords = texts[2].data();
        info.date = texts[3].data();
    }
};

// The lines of the report shown at the end of the command.
std::string g_report;

void say(const std::string& line) {
    g_report += line + '\n';
}

void showStatus(const std::string& text) {
    VtxRequest r{};
    r.argument.text = text.c_str();
    vtxShowStatus(&r);
}

void showReport() {
    VtxRequest r{};
    r.argument.text = g_report.c_str();
    vtxShowMessage(&r);
    g_report.clear();
}

bool userAgrees(const std::string& question) {
    VtxRequest r{};
    r.argument.text = question.c_str();
    r.index = 0;
    vtxAskUser(&r);
    return r.index == 1;
}

intptr_t folderCount(intptr_t parent) {
    VtxRequest r{};
    r.argument.value = parent;
    r.index = -1;
    vtxGetFoldersCount(&r);
    return r.index;
}

void listFolders(intptr_t parent, int depth) {
    const intptr_t n = folderCount(parent);
    for (intptr_t position = 1; position <= n; ++position) {
        Record<VtxFolderInfo> folder;
        folder.info.parent_id = parent;
        folder.info.position = position;
        folder.info.folder_id = -1;
        vtxGetFolderInfo(&folder.info);
        if (folder.info.folder_id < 0)
            continue;
        VtxRequest documents{};
        documents.argument.value = folder.info.folder_id;
        vtxGetDocumentsCount(&documents);
        say(std::string(size_t(depth) * 2, ' ') + folder.info.name + " (" + std::to_string(documents.index) +
            " documents)");
        if (depth < 2)
            listFolders(folder.info.folder_id, depth + 1);
    }
}

void tour() {
    g_report.clear();
    listFolders(0, 0);
    if (folderCount(0) < 1) {
        say("There is no drawer to work in; nothing was changed.");
        showReport();
        return;
    }
    Record<VtxFolderInfo> drawer;
    drawer.info.position = 1;
    drawer.info.folder_id = -1;
    vtxGetFolderInfo(&drawer.info);
    if (!userAgrees(
            std::string("The sample tour will now create the folder \"Plug-in sample\" in the drawer \"") +
            drawer.info.name + "\" and add a note to it. Go on?")) {
        say("Nothing was changed.");
        showStatus("Sample tour: nothing was changed");
        showReport();
        return;
    }

    Record<VtxFolderInfo> created;
    created.info.parent_id = drawer.info.folder_id;
    created.info.name = const_cast<char*>("Plug-in sample");
    created.info.folder_id = -1;
    vtxCreateFolder(&created.info);
    if (created.info.folder_id < 0) {
        say("No folder could be created.");
        showReport();
        return;
    }

    const auto note = std::filesystem::temp_directory_path() / "orvo_sample_note.txt";
    std::ofstream(note) << "Written by the sample plug-in.\n";
    const std::string path = note.string();
    VtxDocumentInfo append{};
    append.folder_id = created.info.folder_id;
    append.path = path.c_str();
    append.name = const_cast<char*>("Sample note");
    append.description = const_cast<char*>("Added by the sample plug-in");
    append.keywords = const_cast<char*>("sample");
    append.document_id = -1;
    vtxAppendDocument(&append);
    std::filesystem::remove(note);
    say("added document " + std::to_string(append.document_id));

    VtxRequest find{};
    find.argument.text = "Sample";
    vtxFindDocument(&find);
    VtxRequest found{};
    vtxGetSearchRecordCount(&found);
    for (intptr_t row = 0; row < found.argument.value; ++row) {
        Record<VtxDocumentInfo> hit;
        hit.info.position = row;
        vtxGetSearchRecord(&hit.info);
        say(std::string("found by name: ") + hit.info.name);
    }

    VtxRequest custom{};
    custom.argument.text = "Keywords = 'sample' ORDER BY OrvName";
    custom.index = -1;
    vtxDocumentCustomSearch(&custom);
    say("custom search: " + std::to_string(custom.index) + " documents");

    VtxRequest replace{};
    replace.identifier = kIdentifier;
    replace.argument.value = VTX_BUTTON_SEARCH;
    replace.index = kSearch;
    vtxReplaceToolbar(&replace);
    vtxRefreshPagesList();
    say("The Search command now runs the sample's own search once.");
    showStatus("Sample tour: folder \"Plug-in sample\" created, note added");
    showReport();
}

void search() {
    VtxRequest custom{};
    custom.argument.text = "OrvName LIKE 'Sample%' ORDER BY PAGEID DESC";
    custom.index = -1;
    vtxDocumentCustomSearch(&custom);
    if (custom.index > 0) {
        Record<VtxDocumentInfo> first;
        first.info.position = 1;
        first.info.document_id = -1;
        vtxGetDocumentCustomSearchInfo(&first.info);
        VtxDocumentInfo show{};
        show.document_id = first.info.document_id;
        vtxShowDocument(&show);
        showStatus(std::string("Sample search: showed ") + first.info.name);
    } else {
        showStatus("Sample search: no sample document found");
    }
    // The Search command is Orvo's own again.
    VtxRequest restore{};
    restore.identifier = kIdentifier;
    vtxReplaceToolbar(&restore);
}

} // namespace

extern "C" VTX_EXPORT int16_t VELTRANE_PLUGIN(int32_t code, intptr_t argument) {
    switch (code) {
    case VTX_CODE_IDENTIFY:
        return kIdentifier;
    case VTX_CODE_REGISTER: {
        auto* r = reinterpret_cast<VtxRegistration*>(argument);
        r->identifier = kIdentifier;
        r->caption = "Sample: Tour of the Repository";
        r->command = kTour;
        return 0;
    }
    case VTX_CODE_COMMAND:
        if ((argument & 0xFFFF) == kTour)
            tour();
        else if ((argument & 0xFFFF) == kSearch)
            search();
        return 0;
    default:
        return 0;
    }
}
