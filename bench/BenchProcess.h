// What the benchmarks that start programs of their own share: a private X server, stopping a
// process, its resident memory, and the medians and spreads they print.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Starts argv (searched on PATH) with env, its output and errors to /dev/null; closeFd, where
// given, is closed in the child. -1 when it can't be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int closeFd = -1);

// This process's environment without the variables whose "NAME=value" starts with one of
// prefixes: what a benchmark hands the programs it starts, less what it sets itself.
std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> prefixes);

struct SXvfb {
    pid_t pid = -1;
    std::string display;  // ":N"
};
// An Xvfb of 1280x1024 at 96 dpi on a display of its own choosing, started with env and told
// ready once it accepts connections (-displayfd); nothing when it does not start.
std::optional<SXvfb> StartXvfb(const std::vector<std::string>& env);

// Ends pid with SIGTERM, and with SIGKILL after five seconds.
void Stop(pid_t pid);

// The resident memory of pid in MB; 0 when it can't be read.
double RssMb(pid_t pid);

// The q-quantile of v, interpolated between the nearest ranks: 0.5 is the median.
double Quantile(std::vector<double> v, double q);
double Median(const std::vector<double>& v);

}  // namespace bench
