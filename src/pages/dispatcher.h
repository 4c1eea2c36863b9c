// The page dispatcher: one ViewRequest in, one HTML file out. It writes the request's
// parameter string, binds the page output to the page file, runs the generator of the
// request's kind and binds the output back to the scratch file "qweb.tmp".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pages/param_string.h"
#include "pages/view_request.h"
#include "timetext/note_record.h"

namespace quince {

// View masks of BuildViewPage.
inline constexpr int kMaskDay = 1;
inline constexpr int kMaskWeek = 2;
inline constexpr int kMaskMonth = 4;
inline constexpr int kMaskTodo = 8;
inline constexpr int kMaskPhone = 16;
inline constexpr int kMaskLookup = 64;

// The profile application of the view inside a pod file.
inline constexpr const char kPodViewApplication[] = "Brantle Quince";

// The wait for a summary: 5000 seconds, which the summary list shortens to its cap.
inline constexpr int kSummaryWait = 5000 * 1000;

// 0 on success (also after an open failure that was shown), -1 for a request of kind 0.
int GeneratePage(std::string_view pagePath, const ViewRequest& request);

// The parameter string of a request and the view mask of its view type.
ParamString RequestParams(const ViewRequest& request, int* mask);

void BuildViewPage(std::string_view params, int mask);
void BuildNotePage(const NoteRecord& note);
void RequestSummary(const NoteRecord& model, std::uint8_t kind);

// The template of a view page for the current parameter string and its display kind.
NoteRecord ViewTemplate(int mask, TimeValue pageStart, std::uint8_t* kind);

// Whether the parameter string asks for no page head and end.
bool HeadersSuppressed(std::string_view params);

// The shared page output between pages.
void BindScratchOutput();

// Message boxes of the page road go through this (text, title); the viewer shows them,
// the headless generator prints them.
void SetPageMessageHandler(std::function<void(const std::string&, const std::string&)> handler);

// Shows a message through the handler (nothing without one).
void ShowPageMessage(const std::string& text, const std::string& title);

// Whether the last GeneratePage could not open or write its page file.
bool LastPageFailed();

// Back to the state of a new process (tests).
void ResetDispatcher();

}  // namespace quince
