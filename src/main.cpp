// The desktop host: one window showing the embedded interface.
#include <string>
#include <vector>

#include "host/app.hpp"

int main(int argc, char** argv) { return kvilta::run_host(std::vector<std::string>(argv + 1, argv + argc)); }
