// The page dispatcher: one ViewRequest in, one HTML file out. It writes the request's
// parameter string, binds the page output to the page file, runs the generator of the
// request's kind and binds the output back to the scratch file "qweb.tmp".
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "pages/page_output.h"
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

// What GeneratePage and WritePage return besides 0 and the platform's codes.
inline constexpr int kPageEmptyRequest = -1;  // a request of kind 0
inline constexpr int kPageNotWritten = -2;    // the page file refused a write
inline constexpr int kPageNoDelivery = -3;    // the service did not deliver the notes
inline constexpr int kPageNoView = -4;        // a pod without a view that can be shown

// Generates the page of request into the file at pagePath (an OS/2 path). 0 on success;
// the platform's code when the file cannot be opened (the message was shown), or one of
// the codes above.
int GeneratePage(std::string_view pagePath, const ViewRequest& request);

// Generates the page of request into an open file, which the caller closes. 0 or one of
// the codes above.
int WritePage(std::FILE* file, const ViewRequest& request);

// The parameter string of a request and the view mask of its view type.
ParamString RequestParams(const ViewRequest& request, int* mask);

// The generators of the kinds of page write to output, which the caller has bound.
void BuildViewPage(std::string_view params, int mask, PageOutput* output);
void BuildNotePage(const NoteRecord& note, PageOutput* output);
// Sends the model, waits for its summary and renders it with params to output.
void RequestSummary(const NoteRecord& model, std::uint8_t kind, std::string_view params,
                    PageOutput* output);

// Makes the context's user the current person, as every summary request does first.
void AdoptContextUser();

// The generators of a page tell what went wrong with it (one of the codes above); the
// first failure is what WritePage returns.
void NotePageFailure(int code);

// The template of a view page for the current parameter string and its display kind.
NoteRecord ViewTemplate(int mask, TimeValue pageStart, std::uint8_t* kind);

// Whether the parameter string asks for no page head and end.
bool HeadersSuppressed(std::string_view params);

// The shared page output between pages: the scratch file "qweb.tmp". The scratch files
// ("qweb.tmp" and the copy of the last request, "Note.log") are made in the current
// directory, or in the folder given here (a host path), and only ever as new files.
void SetScratchFolder(const std::filesystem::path& folder);
// How a program wants its scratch files. The viewer makes them at once in its current
// directory; a program that makes one page and leaves may want them only once something is
// written to them, in a folder made at that moment, and no copy of its requests (which
// nobody would read before the folder goes).
struct ScratchPolicy {
  std::function<std::filesystem::path()> makeFolder;  // null: the folder set, or the current
  bool onFirstWrite = false;
  bool requestCopies = true;
};
void SetScratchPolicy(ScratchPolicy policy);
void BindScratchOutput();
// Removes the scratch files, as far as they are still the files this process made.
void RemoveScratchFiles();

// Message boxes of the page road go through this (text, title); the viewer shows them,
// the headless generator prints them.
void SetPageMessageHandler(std::function<void(const std::string&, const std::string&)> handler);

// Shows a message through the handler (nothing without one).
void ShowPageMessage(const std::string& text, const std::string& title);

// Back to the state of a new process (tests).
void ResetDispatcher();

}  // namespace quince
