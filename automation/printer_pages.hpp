#pragma once
// Everything the automation relies on in the printer's Korean web pages, in one
// place: the entry address, frame names, link and button texts, CSS selectors
// and input names. The pages belong to the printer; when a model differs, this
// file is where the difference shows.
#include <string>

namespace automation::pages {

// Entry page (a frameset): over http for "host[:port]", over https for
// "https://host[:port]".
std::string entry_url(const std::string& printer_ip);
inline constexpr char kEntryPath[] = "/web/guest/ko/websys/webArch/mainFrame.cgi";

// Top page: the header frame is found by its title, the work frame by name.
inline constexpr char kHeaderFrameTitle[] = "머리글 영역";
inline constexpr char kWorkFrameCss[] = "frame[name='work']";

// Header frame.
inline constexpr char kLoginLink[] = "로그인";
inline constexpr char kLogoutLink[] = "로그아웃";

// Login page, in the top-level document.
inline constexpr char kUserIdInputCss[] = "input[name='userid_work']";
inline constexpr char kPasswordInputCss[] = "input[name='password_work']";
inline constexpr char kLoginButton[] = "로그인";

// Work frame: menu.
inline constexpr char kDeviceManagementLink[] = "장치 관리";
inline constexpr char kAddressBookLink[] = "주소록";
inline constexpr char kAddressBookText[] = "주소록";

// Address book.
inline constexpr char kCompletedText[] = "완료됨";
inline constexpr char kListBodyCss[] = "#ReportListArea_TableBody";
inline constexpr char kRowCss[] = "tr";
inline constexpr char kRowTickCss[] = "input[type='checkbox'], input[type='radio']";
inline constexpr char kChangeLink[] = "변경";
inline constexpr char kDeleteLink[] = "삭제";
inline constexpr char kRefreshLink[] = "새로 고침";

// Edit screen.
inline constexpr char kFolderDestinationCheckbox[] = "폴더 수신처";
inline constexpr char kNextButton[] = "다음으로 이동";

// Folder destination screen.
inline constexpr char kFolderFormCss[] = "#form_FOLDER";
inline constexpr char kSmbText[] = "SMB";
inline constexpr char kFtpText[] = "FTP";
inline constexpr char kFtpRadio[] = "FTP";
inline constexpr char kServerNameInputCss[] = "input[name='folderServerNameIn']";

// Confirmation screens: a button after an edit, a link after a deletion.
inline constexpr char kConfirmButton[] = "확인";
inline constexpr char kConfirmLink[] = "확인";

}  // namespace automation::pages
