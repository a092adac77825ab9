#pragma once

#include <string>
#include <vector>

namespace Zorv {

/// Replaces `tokens` with the runs of `text`, up to its first NUL, that hold none of the `delimiters`.
/// A token is never empty, whatever `skipEmpty` says. Returns whether there is any.
bool Tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens,
              bool skipEmpty);
std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters);

/// Appends the tokens of the whole text to those already in `tokens`.
void TokenizeWide(const std::wstring& text, std::vector<std::wstring>& tokens,
                  const std::wstring& delimiters);

/// Cuts at every occurrence of the whole separator and keeps empty pieces. An empty separator cuts nothing.
std::vector<std::string> Split(const std::string& text, const std::string& separator);
std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separator);

} // namespace Zorv
