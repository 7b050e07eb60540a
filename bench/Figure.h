#pragma once
// One line per measured figure, in the form scripts/bench.sh gathers into its table:
//   figure: <name> = <value> <unit> (target <op> <target>)
// <op> is one of < <= > >=; a figure without a target leaves the parenthesis out.
#include <cstdio>

inline void PrintFigure(const char* name, double value, const char* unit, const char* op = nullptr,
                        double target = 0) {
    if (op)
        std::printf("figure: %s = %.4g %s (target %s %g)\n", name, value, unit, op, target);
    else
        std::printf("figure: %s = %.4g %s\n", name, value, unit);
    std::fflush(stdout);
}
