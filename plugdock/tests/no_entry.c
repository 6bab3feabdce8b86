/* A library named like a plug-in that lacks the entry point. */
int probe_not_a_plugin(void) {
    return 1;
}
