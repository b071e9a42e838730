// Header frame: login and logout.
function goLogin() {
  top.location.href = gPageConf.loginUrl || '/web/guest/ko/websys/webArch/authForm.cgi';
}

function doLogout() {
  var xhr = new XMLHttpRequest();
  // Synchronous so that the session has ended before the page goes away,
  // even when the window is closed right after the click.
  xhr.open('POST', '/web/entry/ko/websys/webArch/logout.cgi', false);
  xhr.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  try {
    xhr.send('wimToken=' + encodeURIComponent(gPageConf.token));
  } catch (e) {
    // The top page is reloaded anyway and shows the real state.
  }
  top.location.href = '/web/guest/ko/websys/webArch/mainFrame.cgi';
}

function showHelp() {
  window.status = '도움말을 사용할 수 없습니다.';
}
