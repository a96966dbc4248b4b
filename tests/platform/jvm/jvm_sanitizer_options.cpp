// The JVM handles SIGSEGV itself (stack banging, its own probes) and keeps
// memory for the life of the process; the sanitizers compiled into this binary
// are told so here, so the tests run the same by hand and under CTest. Flags
// given in the environment still come on top of these.

extern "C" {

// AddressSanitizer: leave SIGSEGV to the JVM and let it install its handler.
const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:handle_sigbus=0:handle_sigfpe=0";
}

// LeakSanitizer: what the JVM keeps until the process ends is not ours.
const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n"
           "leak:libjli.so\n"
           "leak:libjava.so\n"
           "leak:libzip.so\n"
           "leak:libnio.so\n"
           "leak:libnet.so\n"
           "leak:JNI_CreateJavaVM\n";
}

// ThreadSanitizer: the JVM is not instrumented and synchronises in ways the
// tool cannot see; calls made from inside it are not ours to judge.
const char* __tsan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1";
}
const char* __tsan_default_suppressions() {
    return "called_from_lib:libjvm.so\n"
           "called_from_lib:libjli.so\n"
           "called_from_lib:libjava.so\n"
           "called_from_lib:libzip.so\n";
}

} // extern "C"
