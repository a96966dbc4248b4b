// `make bench`: runs every benchmark program given on the command line and
// prints ONE table of all their figures, each beside the reference it was
// measured against in the same run, with the ratio and the goal where the
// benchmark states one, and the machine it ran on.
//
// Counters are read by name: "ratio" / "time_ratio" is the ratio, "goal" the
// goal; names holding "floor", "bare", "pixman", "parse", "reference" or
// starting "one_" are the reference; other figures in a unit (_ms, _us, _ns,
// _MB, MPps, per_...) or starting "ours" are ours; the rest are details.
//
//   bench_table [--log FILE] PROGRAM...
#include "engine/json.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the given programs one after another as child processes in JSON mode, sorts their counters
// into the columns of a Row, and prints the table once the last one has finished, because the
// column widths depend on every row. main drives this: run returns a program's standard output,
// the parsed entries are walked counter by counter, isReference and isFigure pick the column, and
// shortName, number and append build the cell text. A Row with a non-empty error shows that error
// in place of its own figures. Progress goes to stderr and the table to stdout.
struct Row {
    std::string name;
    std::string ours, reference, ratio, goal, details;
    std::string error;
};

bool holds(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Has to be asked before isFigure, because the two overlap: floor_ms holds both "floor" and "_ms".
// "one_" counts only at the start of a name, the other words anywhere.
bool isReference(const std::string& name) {
    return holds(name, "floor") || holds(name, "bare") || holds(name, "pixman") ||
           holds(name, "parse") || holds(name, "reference") || name.rfind("one_", 0) == 0;
}

// A unit counts anywhere in the name, so frame_ms is a figure of ours without an "ours" prefix.
bool isFigure(const std::string& name) {
    for (const char* unit : {"_ms", "_us", "_ns", "_MB", "MPps", "per_", "_kb"})
        if (holds(name, unit)) return true;
    return name.rfind("ours", 0) == 0;
}

// Keeps cells short but readable: 2345678 gives 2.35e+06, 250.4 gives 250, 1.5 gives 1.50 and
// 0.004 stays 0.004. Zero is kept out of the first case and prints as 0.00; negative values fall
// into it, being below 0.01.
std::string number(double v) {
    char text[32];
    if (v != 0 && (v >= 1e6 || v < 0.01))
        std::snprintf(text, sizeof text, "%.3g", v);
    else if (v >= 100)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// "ours_p99_ms" -> "p99_ms"; "floor_ms" -> "ms".
std::string shortName(std::string name) {
    // One prefix at most is removed. Names starting with "one_" are not in this list and keep
    // their full name in the reference column.
    for (const char* prefix : {"ours_", "floor_", "bare_", "pixman_", "reference_"})
        if (name.rfind(prefix, 0) == 0) return name.substr(std::string(prefix).size());
    return name;
}

void append(std::string& cell, const std::string& text) {
    cell += (cell.empty() ? "" : " ") + text;
}

// Blocks until the program closes its output. Its stderr is appended to the log, so that only JSON
// reaches the pipe. If the pipe can't be opened the result is an empty string.
std::string run(const std::string& program, const std::string& log) {
    const std::string command = "'" + program + "' --benchmark_format=json 2>>'" + log + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::string machine() {
    std::ifstream cpu("/proc/cpuinfo");
    std::string line, model;
    while (std::getline(cpu, line))
        if (line.rfind("model name", 0) == 0) {
            // The line reads "model name", a tab, a colon, a space and then the name; adding 2
            // steps over the colon and the space.
            model = line.substr(line.find(':') + 2);
            break;
        }
    // The first line of /proc/meminfo is the total memory; it is printed as it stands, label and
    // unit included.
    std::ifstream mem("/proc/meminfo");
    std::string memory;
    std::getline(mem, memory);
    // The zeros stay in place if the load averages can't be read.
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    char text[512];
    std::snprintf(text, sizeof text, "%s, %ld cores, %s, load %.1f %.1f %.1f",
                  model.empty() ? "unknown processor" : model.c_str(),
                  ::sysconf(_SC_NPROCESSORS_ONLN), memory.c_str(), load[0], load[1], load[2]);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    std::string log = "bench-log.txt";
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log" && i + 1 < argc)
            log = argv[++i];
        else
            programs.push_back(arg);
    }
    // Empties the log once per invocation, since run only ever appends to it.
    std::ofstream(log, std::ios::trunc).flush();
    // Taken before any benchmark starts, so the load shown is what the machine was already
    // carrying and not what the benchmarks added.
    const std::string where = machine();

    std::vector<Row> rows;
    for (const std::string& program : programs) {
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // name. "out/render_bench" becomes "render" after the next line.
        std::string label = program.substr(program.find_last_of('/') + 1);
        if (label.size() > 6 && label.ends_with("_bench")) label.resize(label.size() - 6);
        std::fprintf(stderr, "bench: running %s\n", label.c_str());
        const std::string json = run(program, log);
        std::string error;
        auto doc = eng::JsonDocument::parse(json, &error);
        if (!doc) {
            // A program without usable JSON still gets a row, so its failure shows in the table
            // while the others go on.
            rows.push_back({label, {}, {}, {}, {}, {}, "no results (" + error + ")"});
            continue;
        }
        for (eng::JsonEntry entry : doc->root()["benchmarks"]) {
            const eng::JsonValue b = entry.value;
            Row row;
            row.name = label + ": " + std::string(b.getString("name"));
            if (b["error_occurred"].asBool()) row.error = b.getString("error_message");
            // Google Benchmark's own fields sit in the same object as the user counters and must
            // be left out by name: per_family_instance_index, for one, holds "per_" and would pass
            // as a figure.
            static const std::vector<std::string> kStandard{"name",
                                                            "family_index",
                                                            "per_family_instance_index",
                                                            "run_name",
                                                            "run_type",
                                                            "repetitions",
                                                            "repetition_index",
                                                            "threads",
                                                            "iterations",
                                                            "real_time",
                                                            "cpu_time",
                                                            "time_unit",
                                                            "error_occurred",
                                                            "error_message",
                                                            "aggregate_name",
                                                            "aggregate_unit"};
            for (eng::JsonEntry counter : b) {
                const std::string key(counter.key);
                bool standard = false;
                for (const std::string& s : kStandard)
                    standard = standard || s == key;
                if (standard || !counter.value.isNumber()) continue;
                const double v = counter.value.asDouble();
                if (key == "ratio" || key == "time_ratio")
                    row.ratio = number(v);
                else if (key == "goal")
                    row.goal = number(v);
                else if (isReference(key))
                    append(row.reference, shortName(key) + " " + number(v));
                else if (isFigure(key))
                    append(row.ours, shortName(key) + " " + number(v));
                else
                    append(row.details, key + " " + number(v));
            }
            // A benchmark without counters of ours falls back to its measured time, for example
            // "time_us 12.50".
            if (row.ours.empty() && row.error.empty())
                row.ours = "time_" + std::string(b.getString("time_unit")) + " " +
                           number(b["real_time"].asDouble());
            rows.push_back(std::move(row));
        }
    }

    // The starting widths are the lengths of the five headings, so a column is never narrower than
    // its title.
    size_t w[5] = {9, 4, 9, 5, 4};
    for (const Row& r : rows) {
        w[0] = std::max(w[0], r.name.size());
        w[1] = std::max(w[1], r.error.empty() ? r.ours.size() : r.error.size());
        w[2] = std::max(w[2], r.reference.size());
        w[3] = std::max(w[3], r.ratio.size());
        w[4] = std::max(w[4], r.goal.size());
    }
    std::printf("Benchmarks on %s\n", where.c_str());
    std::printf("%-*s | %-*s | %-*s | %*s | %*s | %s\n", int(w[0]), "benchmark", int(w[1]), "ours",
                int(w[2]), "reference", int(w[3]), "ratio", int(w[4]), "goal", "details");
    // Of the 24, 15 cover the five separators of three characters; the rest runs under the details
    // column, whose width is not measured.
    std::printf("%s\n", std::string(w[0] + w[1] + w[2] + w[3] + w[4] + 24, '-').c_str());
    // The joined "FAILED: " string is a temporary that lives until the printf call has ended, so
    // its c_str() pointer is valid there.
    for (const Row& r : rows)
        std::printf("%-*s | %-*s | %-*s | %*s | %*s | %s\n", int(w[0]), r.name.c_str(), int(w[1]),
                    r.error.empty() ? r.ours.c_str() : ("FAILED: " + r.error).c_str(), int(w[2]),
                    r.reference.c_str(), int(w[3]), r.ratio.c_str(), int(w[4]), r.goal.c_str(),
                    r.details.c_str());
    std::printf("(program output in %s)\n", log.c_str());
    return 0;
}
