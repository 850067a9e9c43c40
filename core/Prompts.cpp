/*
 * Routes each question and message to whichever implementation is installed at that moment and
 * adds up how long the user took to answer. A call made through prompts() enters one static timing
 * object, which looks up the installed pointer, falls back to default answers when it is null, and
 * starts a clock around the forwarded call. Layers sit behind that object: each keeps the pointer
 * it found at construction and passes calls straight to it, so a chain of layers is timed once,
 * from outside.
 */
#include "core/Prompts.h"
#include "core/PromptLayer.h"

#include <chrono>
#include <cstdio>
#include <type_traits>

namespace ardeno {
namespace {
// Not owned, so whatever is installed must stay alive until it is replaced.
Prompts* installed = nullptr;
}

AxisTypeAnswer Prompts::askAxisTypes(const AxisTypeQuery& query)
{
    return AxisTypeAnswer{false, query.xIndex, query.yIndex, query.sameForAll};
}

FileDialogAnswer Prompts::askOpenFileNames(const FileDialogQuery& query)
{
    // The empty name list is what marks a cancel; the filter entry goes back unchanged.
    return FileDialogAnswer{{}, query.filterIndex};
}

FileDialogAnswer Prompts::askSaveFileName(const FileDialogQuery& query)
{
    return FileDialogAnswer{{}, query.filterIndex};
}

std::optional<FontChoice> Prompts::askFont(const FontChoice&)
{
    return std::nullopt;
}

// For the label "a.txt" the text becomes "spectrum file: a.txt", a line break, then "sequence of
// data columns". The default index is 0, so DefaultAnswerPrompts, which does not override this,
// picks the first order.
int Prompts::askDataOption(const std::string& fileLabel, const std::vector<std::string>& orders)
{
    return askChoice(std::string(ChooseDataOptionTitle),
                     std::string(ChooseDataOptionFileLabel) + " " + fileLabel + "\n" +
                         std::string(ChooseDataOptionGroupCaption),
                     orders, 0);
}

void DefaultAnswerPrompts::showMessage(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool DefaultAnswerPrompts::askYesNo(const std::string&, bool defaultAnswer)
{
    return defaultAnswer;
}

int DefaultAnswerPrompts::askChoice(const std::string&, const std::string&, const std::vector<std::string>&,
                                    int defaultIndex)
{
    return defaultIndex;
}

std::optional<std::string> DefaultAnswerPrompts::askText(const std::string&, const std::string&,
                                                         const std::string& defaultText)
{
    return defaultText;
}

namespace {

// Every prompt goes through this one, which hands it to the installed implementation and
// adds the time the user took to answer to the running total.
class TimedPrompts final : public Prompts {
    int depth_ = 0;

    // Looked up anew on each call, so a change by setPrompts holds from the next prompt on.
    static Prompts& inner()
    {
        static DefaultAnswerPrompts fallback;
        return installed ? *installed : fallback;
    }
    // A prompt shown while another waits (a message from inside a dialog) is counted once.
    template <class F>
    std::invoke_result_t<F> timed(F&& f)
    {
        struct Clock {
            TimedPrompts& p;
            std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            ~Clock()
            {
                // Only the outermost prompt adds its time: a 10 s dialog with a 3 s message inside
                // it adds 10, not 13. Being in a destructor, this also runs when the prompt
                // throws, which keeps the depth balanced.
                if (--p.depth_ == 0)
                    p.waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        } clock{*this};
        ++depth_;
        return f();
    }

public:
    // Grows only when the outermost prompt ends; one still open is not yet included.
    double waited = 0; // seconds

    void showMessage(const std::string& text) override
    {
        timed([&] { inner().showMessage(text); });
    }
    void showError(const std::string& text) override
    {
        timed([&] { inner().showError(text); });
    }
    bool askYesNo(const std::string& text, bool defaultAnswer) override
    {
        return timed([&] { return inner().askYesNo(text, defaultAnswer); });
    }
    int askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                  int defaultIndex) override
    {
        return timed([&] { return inner().askChoice(title, text, options, defaultIndex); });
    }
    std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                       const std::string& defaultText) override
    {
        return timed([&] { return inner().askText(title, prompt, defaultText); });
    }
    AxisTypeAnswer askAxisTypes(const AxisTypeQuery& query) override
    {
        return timed([&] { return inner().askAxisTypes(query); });
    }
    FileDialogAnswer askOpenFileNames(const FileDialogQuery& query) override
    {
        return timed([&] { return inner().askOpenFileNames(query); });
    }
    FileDialogAnswer askSaveFileName(const FileDialogQuery& query) override
    {
        return timed([&] { return inner().askSaveFileName(query); });
    }
    std::optional<FontChoice> askFont(const FontChoice& font) override
    {
        return timed([&] { return inner().askFont(font); });
    }
    int askDataOption(const std::string& fileLabel, const std::vector<std::string>& orders) override
    {
        return timed([&] { return inner().askDataOption(fileLabel, orders); });
    }
};

TimedPrompts& timedPrompts()
{
    static TimedPrompts timed;
    return timed;
}

} // namespace

// The same object whatever is installed, so a reference kept by a caller survives setPrompts.
Prompts& prompts() { return timedPrompts(); }

double userWaitSeconds() { return timedPrompts().waited; }

// Gives the bare pointer, not the timing object: a layer that forwarded to prompts() would be
// called by itself without end.
Prompts* installedPrompts() { return installed; }

void setPrompts(Prompts* p)
{
    installed = p;
}

// Uses the pointer saved at construction, so layers must be destroyed in reverse order of
// creation; otherwise a later one would put back a layer already gone.
Prompts& PromptsLayer::inner()
{
    static DefaultAnswerPrompts defaults;
    return previous_ ? *previous_ : defaults;
}

void PromptsLayer::showMessage(const std::string& text) { inner().showMessage(text); }

// Forwarded as an error, not through the base class's showMessage, which would make MessageCounter
// count one error twice.
void PromptsLayer::showError(const std::string& text) { inner().showError(text); }

bool PromptsLayer::askYesNo(const std::string& text, bool defaultAnswer)
{
    return inner().askYesNo(text, defaultAnswer);
}

int PromptsLayer::askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                              int defaultIndex)
{
    return inner().askChoice(title, text, options, defaultIndex);
}

std::optional<std::string> PromptsLayer::askText(const std::string& title, const std::string& prompt,
                                                   const std::string& defaultText)
{
    return inner().askText(title, prompt, defaultText);
}

AxisTypeAnswer PromptsLayer::askAxisTypes(const AxisTypeQuery& query) { return inner().askAxisTypes(query); }

FileDialogAnswer PromptsLayer::askOpenFileNames(const FileDialogQuery& query)
{
    return inner().askOpenFileNames(query);
}

FileDialogAnswer PromptsLayer::askSaveFileName(const FileDialogQuery& query)
{
    return inner().askSaveFileName(query);
}

std::optional<FontChoice> PromptsLayer::askFont(const FontChoice& font) { return inner().askFont(font); }

// Goes on as the same question, so a layer overriding only askChoice does not see it.
int PromptsLayer::askDataOption(const std::string& fileLabel, const std::vector<std::string>& orders)
{
    return inner().askDataOption(fileLabel, orders);
}

} // namespace ardeno
