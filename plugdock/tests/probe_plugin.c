/* A plug-in for the tests: it notes every call it gets, and its commands 2 and 4 give the Search
 * command to its command 3 and back. */
#include <plugdock/vtx.h>

#include <stdio.h>
#include <string.h>

/* Each call adds an entry of the form "what value;". The log is never cleared, and the tests read
   it through probe_log, found by dlsym. */
static char g_log[8192];

static void note(const char* what, long value) {
    size_t used = strlen(g_log);
    /* Once the buffer is full, snprintf cuts the entry short instead of writing past the end. */
    snprintf(g_log + used, sizeof g_log - used, "%s %ld;", what, value);
}

VTX_EXPORT const char* probe_log(void) {
    return g_log;
}

VTX_EXPORT int16_t VELTRANE_PLUGIN(int32_t code, intptr_t argument) {
    switch (code) {
    case VTX_CODE_IDENTIFY:
        note("identify", PROBE_ID);
        return PROBE_ID;
    case VTX_CODE_REGISTER: {
        VtxRegistration* r = (VtxRegistration*)argument;
        r->identifier = PROBE_ID;
        r->caption = PROBE_CAPTION;
        r->command = 1;
        note("register", PROBE_ID);
        return 0;
    }
    case VTX_CODE_COMMAND: {
        VtxRequest replace = {0};
        note("command", (long)argument);
        replace.identifier = PROBE_ID;
        /* The low 16 bits select the command: 2 gives the Search button to command 3, and 4 sends
           a request carrying only the identifier. */
        if ((argument & 0xFFFF) == 2) {
            replace.argument.value = VTX_BUTTON_SEARCH;
            replace.index = 3;
            vtxReplaceToolbar(&replace);
        } else if ((argument & 0xFFFF) == 4) {
            vtxReplaceToolbar(&replace);
        }
        return 0;
    }
    default:
        /* VTX_CODE_PRIVATE and any other unknown code are logged as "other". */
        note(code == VTX_CODE_EVENT ? "event" : "other", (long)argument);
        return 0;
    }
}
