#pragma once

#include <string>
#include <string_view>

// How zel writes numbers and texts: six decimals, directions in gon, UTF-8, and never a
// number that is not finite.
namespace QorZel::Zel {

// Six decimals; "-0.000000" is written 0.000000. Empty for a value that is not finite.
std::string Number(double value);

// A number for a sentence: six decimals, or "not finite".
std::string Figure(double value);

// A direction in [0, 400) gon with six decimals; empty when not finite.
std::string Gon(double gon);

// The file's narrow text as UTF-8.
std::string Utf8(std::string_view narrow);

// UTF-8 text in double quotes for a message on one line: quotes, backslashes and control
// characters escaped.
std::string Quoted(std::string_view utf8);

// UTF-8 text as a JSON string, and as a CSV field (quoted where it must be).
std::string JsonString(std::string_view utf8);
std::string CsvField(std::string_view utf8);

// The number of a thing and its name: "1 error", "2 errors".
std::string Count(size_t count, std::string_view one, std::string_view many);

} // namespace QorZel::Zel
