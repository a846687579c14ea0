#pragma once

#include <string>

/** Names the cases of a value-parameterised test after their "name" member, so that CTest and
    the failure reports show words instead of indices. */
struct CaseName
{
    template <typename Info>
    std::string operator() (const Info& testInfo) const { return testInfo.param.name; }
};
