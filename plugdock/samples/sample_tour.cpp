// A sample plug-in in C++: a tour of the interface. Its menu command lists the drawers and their
// folders with their documents, creates a folder, adds a note to it, finds the note by name and
// by a custom search, and gives the Search command to the plug-in; the Search command then runs
// a custom search of its own, shows the first document found and hands the command back.
#include <plugdock/vtx.h>

#include <array>
#include <cstdio>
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

void say(const std::string& line) {
    std::fprintf(stderr, "sample_tour: %s\n", line.c_str());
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
    listFolders(0, 0);
    if (folderCount(0) < 1)
        return;
    Record<VtxFolderInfo> drawer;
    drawer.info.position = 1;
    drawer.info.folder_id = -1;
    vtxGetFolderInfo(&drawer.info);

    Record<VtxFolderInfo> created;
    created.info.parent_id = drawer.info.folder_id;
    created.info.name = const_cast<char*>("Plug-in sample");
    created.info.folder_id = -1;
    vtxCreateFolder(&created.info);
    if (created.info.folder_id < 0) {
        say("no folder could be created");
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
        say(std::string("showing ") + first.info.name);
        VtxDocumentInfo show{};
        show.document_id = first.info.document_id;
        vtxShowDocument(&show);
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
