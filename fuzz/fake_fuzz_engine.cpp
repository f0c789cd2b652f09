// A stand-in for a libFuzzer program, for the tests of scripts/fuzz-run: it
// takes libFuzzer's options and prints and ends as libFuzzer does, in the
// way $QELVAR_FAKE_FUZZER names:
//   pass       runs, prints its coverage and statistics, ends with 0
//   hang       its first input never returns: once -timeout seconds have
//              passed (libFuzzer's 1200 when none is given) it reports the
//              hang, writes the input as timeout-<hash> under
//              -artifact_prefix and ends with 70
//   crash      reports a fault, writes its input as crash-<hash>, ends with 1
//   interrupt  runs until SIGINT or SIGTERM reaches it, then says so and
//              ends with 72
//   silent     a long log with no report and its reason in its last line,
//              as a program that cannot start leaves; ends with 1
//   stuck      never reaches its first input (as a target that hangs while
//              it sets itself up): sleeps five minutes, ignoring -timeout,
//              then ends with 0
//   between    runs a few inputs, then hangs outside any: sleeps five
//              minutes, then ends with 0
//   at-exit    runs a few inputs and prints its end as after its run's
//              length, then hangs on its way out: sleeps five minutes,
//              then ends with 0
// Its inputs are counted in the heartbeat a real target keeps
// (input_heartbeat.h). Once it runs it creates the file
// $QELVAR_FAKE_FUZZER_READY names, if any.
#include <unistd.h>

#include "fuzz/input_heartbeat.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

volatile std::sig_atomic_t stopAsked = 0;
void askStop(int) { stopAsked = 1; }

struct Options {
    int timeout = 1200;
    std::string artifactPrefix = "./";
};

Options optionsOf(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, 9) == "-timeout=") options.timeout = std::atoi(argv[i] + 9);
        if (argument.substr(0, 17) == "-artifact_prefix=") options.artifactPrefix = std::string(argument.substr(17));
    }
    return options;
}

void writeUnit(const std::string& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// As many inputs as `count`, each begun and ended.
void runInputs(int count) {
    for (int i = 0; i < count; ++i) {
        qel::fuzz::InputHeartbeat::instance().begin();
        qel::fuzz::InputHeartbeat::instance().end();
    }
}

void printDone() { std::printf("Done 1234 runs in 1 second(s)\nstat::number_of_executed_units: 1234\n"); }

int hang(const Options& options) {
    qel::fuzz::InputHeartbeat::instance().begin();
    std::this_thread::sleep_for(std::chrono::seconds(options.timeout));
    const std::string unit = options.artifactPrefix + "timeout-4f1b";
    writeUnit(unit, "H");
    std::printf("ALARM: working on the last Unit for %d seconds\n"
                "       and the timeout value is %d (use -timeout=N to change)\n"
                "MS: 0 ; base unit: 0000000000000000000000000000000000000000\n0x48,\nH\n"
                "artifact_prefix='%s'; Test unit written to %s\nBase64: SA==\n"
                "==%d== ERROR: libFuzzer: timeout after %d seconds\n"
                "    #0 0x55 in LLVMFuzzerTestOneInput fuzz/fake_fuzz_engine.cpp\n\n"
                "SUMMARY: libFuzzer: timeout\n",
                options.timeout, options.timeout, options.artifactPrefix.c_str(), unit.c_str(), int(::getpid()),
                options.timeout);
    return 70;
}

int crash(const Options& options) {
    qel::fuzz::InputHeartbeat::instance().begin();
    const std::string unit = options.artifactPrefix + "crash-9c2e";
    writeUnit(unit, "C");
    std::printf("==%d==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000011\n"
                "READ of size 1 at 0x602000000011 thread T0\n"
                "    #0 0x55 in LLVMFuzzerTestOneInput fuzz/fake_fuzz_engine.cpp\n\n"
                "SUMMARY: AddressSanitizer: heap-buffer-overflow fuzz/fake_fuzz_engine.cpp in LLVMFuzzerTestOneInput\n"
                "Shadow bytes around the buggy address:\n  0x0c047fff8000: fa fa 01 fa\n"
                "artifact_prefix='%s'; Test unit written to %s\n",
                int(::getpid()), options.artifactPrefix.c_str(), unit.c_str());
    return 1;
}

int interrupt() {
    std::signal(SIGINT, askStop);
    std::signal(SIGTERM, askStop);
    qel::fuzz::InputHeartbeat::instance().begin();
    if (const char* ready = std::getenv("QELVAR_FAKE_FUZZER_READY")) std::ofstream{ready};
    // Never longer than a test waits.
    for (int tenths = 0; !stopAsked && tenths < 600; ++tenths) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!stopAsked) return 3;
    std::printf("==%d== libFuzzer: run interrupted; exiting\n", int(::getpid()));
    return 72;
}

int stuck() {
    std::printf("INFO: setting up the target\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 0;
}

int hangsAfter(bool done) {
    runInputs(3);
    std::printf("#3\tINITED cov: 42 ft: 50 corp: 1/1b exec/s: 0 rss: 30Mb\n");
    if (done) printDone();
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 0;
}

int silent() {
    for (int line = 1; line <= 60; ++line) std::printf("INFO: loading part %d of the seed corpus\n", line);
    std::printf("fake_fuzz_engine: cannot map 17592186044416 bytes of shadow memory: the reason is at the end\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = optionsOf(argc, argv);
    const char* named = std::getenv("QELVAR_FAKE_FUZZER");
    const std::string_view how = named ? named : "pass";
    std::printf("INFO: Running with entropic power schedule (0xFF, 100).\nINFO: Seed: 1\n");
    std::fflush(stdout);
    if (how == "stuck") return stuck();
    if (how == "between") return hangsAfter(false);
    if (how == "at-exit") return hangsAfter(true);
    runInputs(2);
    std::printf("#2\tINITED cov: 42 ft: 50 corp: 1/1b exec/s: 0 rss: 30Mb\n");
    std::fflush(stdout);
    int status = 0;
    if (how == "hang") status = hang(options);
    else if (how == "crash") status = crash(options);
    else if (how == "interrupt") status = interrupt();
    else if (how == "silent") status = silent();
    else printDone();
    std::fflush(stdout);
    return status;
}
