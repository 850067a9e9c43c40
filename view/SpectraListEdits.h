#pragma once
// Changes of a spectra view's list as a whole: removing, reordering and sorting spectra,
// editing all legends at once and colouring the lines by a property. The list dialogs and
// the list commands share these; nothing here needs a widget of its own.
//
// A dialog line names a spectrum as "n- legend", n counted from 1 in list order; the
// spectrum is found again by the number before the first "-".

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ardeno {

class TFrameSpectra;
struct ColorizeSettings;

// ---- numbered lines and sort keys -----------------------------------------------------

QString numberedLine(int number, const QString& legend);
// The number before the first "-" of a line; 0 when there is none.
int lineNumber(const QString& line);
// The numbered lines of every spectrum of a view.
QStringList numberedLines(const TFrameSpectra& view);

// Separates a sort key from the position it belongs to.
inline constexpr const char* SortKeySeparator = "%#&-";
// The positions 0 .. keys.size() - 1 in the order of their keys: each key gets
// SortKeySeparator and its position appended, the texts are sorted ignoring case in the
// collation of the default locale (equal keys therefore by the text of their positions:
// "10" before "2"), and the positions are read back from behind the last separator, so a key
// that contains the separator itself still yields its own position. Descending reverses the
// sorted order. With ids, key k carries ids[k] instead of k, and the ids come back.
std::vector<int> sortedPositions(const QStringList& keys, bool descending = false, const std::vector<int>& ids = {});
// The keys of the sort dialog's temperature and wavelength criteria: the value rounded to a
// whole number; a temperature of two digits gets a leading "0" ("5", "025", "100").
QString temperatureSortKey(double temperature);
QString wavelengthSortKey(double wavelength);

// The hand reordering of the sort dialog: the selected rows of items are taken out and put
// back, in their order, in front of row `target` (counted before the removal); a target past
// the last row (or -1) appends them. Rows outside the list are ignored.
QStringList moveRowsTo(QStringList items, std::vector<int> selectedRows, int target);

// ---- legends ----------------------------------------------------------------------------

// The "Replace" of the legend editor on every line. Without "#" in find: in each line that
// contains find in exactly this case, every occurrence in any case becomes by. With "#":
// P is the text before the first "#" and k the count of "#"; in each line that contains P
// the k characters after the first P are deleted, then every P in any case becomes by. An
// empty find or P replaces nothing.
QStringList replaceInLegends(const QStringList& lines, const QString& find, const QString& by);
// The memo lines as legends of `count` spectra: one empty last line too many is dropped; any
// other count than `count` gives nothing.
std::optional<QStringList> legendLinesFor(QStringList lines, int count);

// ---- changes of a view's list -----------------------------------------------------------

// Puts the spectra into the order of `order` (old positions, each exactly once) and draws
// them anew: every series is freed; while flipping the flip window is drawn again (the
// caller brings the flip controls in step), otherwise every spectrum gets a new series in the
// palette colour of its new position, taking over the curve its old series drew (where each
// spectrum had a series of its own). The curves are left for ReCalcPlotSpectra.
void reorderSpectra(TFrameSpectra& view, const std::vector<int>& order);
// Removes the spectra of the given 1-based numbers (in any order, repeats and numbers outside
// the list ignored), from the highest to the lowest.
void removeSpectraNumbers(TFrameSpectra& view, std::vector<int> numbers);
// Removes every spectrum whose series is hidden; spectra without a series stay. Returns how
// many went.
int removeHiddenSpectra(TFrameSpectra& view);
// Removes the last spectrum shown: while flipping the last of the flip window, else the last
// of the list. False when there was none.
bool removeLastSpectrum(TFrameSpectra& view);

// ---- colouring by a property ------------------------------------------------------------

// The colouring settings with the values not set yet resolved against the view's bottom axis.
ColorizeSettings resolvedColorizeSettings(const TFrameSpectra& view, const ColorizeSettings& s);
// The property of spectrum `index` under the settings (kind 19 at Position, others over the
// range), in the view's display units.
double colorizeValue(const TFrameSpectra& view, const ColorizeSettings& s, int index);
// Automatic bounds: with an automatic lower or upper end the property of every spectrum is
// computed and the end set to the least or greatest; with either automatic and the midpoint a
// number, the midpoint becomes their mean. A view without spectra leaves the settings.
void updateAutomaticBounds(const TFrameSpectra& view, ColorizeSettings& s);
// Switched-on colouring: the program-wide settings resolved and their automatic bounds
// updated, then every spectrum's colour (and its series', where it has one) from Farbskala.
void colorizeSpectra(TFrameSpectra& view);

} // namespace ardeno
