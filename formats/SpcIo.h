#pragma once
// Thermo Galactic SPC files, from the published layout (Galactic's spc.h, 1997): the object
// the SPC reader asks for a file's subfiles, values, axis codes, comment and log, property by
// property, with the property names and codes of the GRAMS SpcIO interface it replaces.
//
// Layouts read: the new format, least significant byte first (version byte 0x4B) or most
// significant byte first (0x4C), and the old format (0x4D, 32-bit y words swapped); y values
// as 32-bit or 16-bit fixed-point fractions scaled by 2^exponent or as 32-bit floats
// (exponent 0x80); evenly spaced x, one shared x array (XYY) or an x array per subfile
// (XYXY, with or without a subfile directory); the log block's text.
//
// OpenFile checks the whole layout before anything is read: every count, offset and size is
// compared, in 64-bit arithmetic, with the bytes the file holds. A file it rejects throws a
// ReadError naming the file and what is wrong.
//
// Writers extend this class with the creating side (CreateSpc, AddPoints, AddSubFile, the
// log keys and SaveFile) on the same document model (SpcHeader, SpcSubfile).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

class FilePieces;

// Codes of the interface's enumerations (the file's fxtype/fztype, fytype and fexper bytes).
namespace spc {
enum FileTypeCode { spcFileTypeEven = 0, spcFileTypeXYY = 1, spcFileTypeXYXY = 2 };
enum XTypeCode {
    spcXArb = 0, spcXWaven = 1, spcXUMetr = 2, spcXNMetr = 3, spcXSecs = 4, spcXMinuts = 5, spcXHertz = 6,
    spcXKHertz = 7, spcXMHertz = 8, spcXMUnits = 9, spcXPPM = 10, spcXDays = 11, spcXYears = 12,
    spcXRamans = 13, spcXeV = 14, spcXZText = 15, spcXDiode = 16, spcXChanl = 17, spcXDegrs = 18,
    spcXDegrF = 19, spcXDegrC = 20, spcXDegrK = 21, spcXPoint = 22, spcXMSec = 23, spcXUSec = 24,
    spcXNSec = 25, spcXGHertz = 26, spcXCM = 27, spcXMeters = 28, spcXMMetr = 29, spcXHours = 30,
    spcXDblIgm = 255
};
enum YTypeCode {
    spcYArb = 0, spcYIgram = 1, spcYAbsrb = 2, spcYKMonk = 3, spcYCount = 4, spcYVolts = 5, spcYDegrs = 6,
    spcYAmps = 7, spcYMeters = 8, spcYMVolts = 9, spcYLogdr = 10, spcYPercnt = 11, spcYIntens = 12,
    spcYRelInt = 13, spcYEnergy = 14, spcYDecbl = 16, spcYDegrF = 19, spcYDegrC = 20, spcYDegrK = 21,
    spcYIndRf = 22, spcYExtCf = 23, spcYReal = 24, spcYImag = 25, spcYCmplx = 26, spcYTrans = 128,
    spcYReflec = 129, spcYValley = 130, spcYEmisn = 131
};
enum TechTypeCode {
    spcTechGen = 0, spcTechGC = 1, spcTechCgm = 2, spcTechHPLC = 3, spcTechFTIR = 4, spcTechNIR = 5,
    spcTechUV = 7, spcTechXry = 8, spcTechMS = 9, spcTechNMR = 10, spcTechRmn = 11, spcTechFlr = 12,
    spcTechAtm = 13, spcTechDAD = 14, spcTechCD = 16
};
// Bits of the file's flag byte (ftflgs).
enum Flags : std::uint8_t {
    TSPREC = 0x01, TCGRAM = 0x02, TMULTI = 0x04, TRANDM = 0x08, TORDRD = 0x10, TALABS = 0x20, TXYXYS = 0x40,
    TXVALS = 0x80
};
inline constexpr std::uint8_t VersionLsb = 0x4B, VersionMsb = 0x4C, VersionOld = 0x4D;
inline constexpr std::int8_t FloatExponent = -128; // 0x80: the y values are 32-bit floats
} // namespace spc

// The file header, as the new format holds it (the old one is translated into it).
struct SpcHeader {
    std::uint8_t flags = 0;
    std::uint8_t version = spc::VersionLsb;
    std::uint8_t technique = 0; // fexper
    std::int8_t exponent = 0;   // fexp
    std::uint32_t points = 0;   // fnpts (for XYXY files: the directory's offset, or 0)
    double first = 0, last = 0; // ffirst, flast
    std::uint32_t subfiles = 1; // fnsub
    std::uint8_t xType = 0, yType = 0, zType = 0;
    std::uint32_t date = 0;     // fdate: minute 6 bits, hour 5, day 5, month 4, year 12
    std::string comment;        // fcmnt, Windows-1252
    std::string labels[3];      // x, y, z labels from fcatxt (TALABS)
    std::uint32_t logOffset = 0;
    float zIncrement = 0;       // fzinc
};

// Where one subfile lies in the file, and its header.
struct SpcSubfile {
    std::int8_t exponent = 0;
    float zStart = 0, zNext = 0;       // subtime, subnext
    std::uint32_t points = 0;          // values of this subfile
    std::uint64_t xOffset = 0;         // its own x array (XYXY), else 0
    std::uint64_t yOffset = 0;
    bool sixteenBit = false;
};

class SpcIo {
public:
    SpcIo();
    ~SpcIo();
    SpcIo(const SpcIo&) = delete;
    SpcIo& operator=(const SpcIo&) = delete;

    // Reads and checks the file (OpenFile, openPieces), or checks the bytes of one that stay
    // where they are while the object is used (openBytes); fileName names the file in the
    // errors. A file is read piece by piece as its properties are asked for: it never lands
    // in memory as a whole, and one cut short meanwhile gives a ReadError.
    void OpenFile(const std::string& fileName);
    void openBytes(std::span<const std::uint8_t> bytes, const std::string& fileName);
    void openPieces(std::unique_ptr<FilePieces> file, const std::string& fileName);

    int FileType() const;    // spcFileTypeEven, ...XYY, ...XYXY
    int NumSubfiles() const; // at least 1
    int SubFileIndex() const { return index_; }
    // Selects the subfile all following properties describe; out of range throws.
    void SetSubFileIndex(int index);

    int ZType() const { return header_.zType; }
    float ZStart() const;
    int ZIncrementType() const; // 0 even, 1 ordered, 2 random z steps
    float ZIncrement() const;

    std::string Comment() const;        // UTF-8
    std::string TechniqueLabel() const; // the name of the technique code
    // The collection date as a date-time value (days since 1899-12-30); 0 when the file has none.
    double Date() const;
    int NumPoints() const;
    std::vector<float> YPoints() const;
    // The same values widened to doubles, written straight into out (its content replaced).
    void YPointsInto(std::vector<double>& out) const;
    std::vector<float> XPoints() const; // the evenly spaced x too, computed
    double FirstPoint() const;
    double LastPoint() const;
    // The log block's text, UTF-8; with fixLineEnds every line ends in CR LF.
    std::string LogText(bool fixLineEnds) const;
    int XType() const { return header_.xType; }
    std::string XLabel() const; // the file's own x label, else the name of the x unit code
    int YType() const { return header_.yType; }
    int TechniqueType() const { return header_.technique; }

    const SpcHeader& header() const { return header_; }

private:
    void open(std::unique_ptr<FilePieces> file, std::span<const std::uint8_t> bytes, const std::string& fileName);
    void parse();
    void parseNew();
    void parseOld();
    void locateSubfiles(std::uint64_t offset, std::uint64_t dataStart);
    [[noreturn]] void reject(const std::string& what) const;
    template <class T>
    void decodeY(const std::uint8_t* p, std::size_t n, T* out) const;
    const SpcSubfile& current() const;
    // The n bytes at offset, valid until the next call; ReadError beyond the end.
    std::span<const std::uint8_t> at(std::uint64_t offset, std::uint64_t n) const;
    // Hands the n bytes from offset to take(piece, index of the piece's first value) in
    // pieces of whole values of `width` bytes: a file's values pass through one small buffer.
    template <class Take>
    void inPieces(std::uint64_t offset, std::uint64_t n, std::uint64_t width, Take&& take) const;

    std::unique_ptr<FilePieces> file_;    // the file being read, or
    std::span<const std::uint8_t> bytes_; // the bytes openBytes was given
    std::uint64_t size_ = 0;
    mutable std::vector<std::uint8_t> near_; // the file's bytes around the last small piece read
    mutable std::uint64_t nearOffset_ = 0;
    mutable std::vector<std::uint8_t> piece_; // values on their way through
    std::string fileName_;
    SpcHeader header_;
    std::vector<SpcSubfile> subfiles_;
    std::uint64_t sharedX_ = 0; // offset of the XYY x array
    int index_ = 0;
    bool bigEndian_ = false;
};

// The date-time value of a packed fdate; 0 for no date or an impossible one.
double spcDateValue(std::uint32_t packed);

} // namespace ardeno
