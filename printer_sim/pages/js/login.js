// Login form. The typed values travel in the hidden fields of form1, encoded,
// and never in the visible fields.
function initLogin() {
  var f = document.forms['form_work'];
  if (f && f.elements['userid_work']) {
    f.elements['userid_work'].focus();
  }
}

function encodeField(text) {
  return window.btoa(unescape(encodeURIComponent(text)));
}

function doLogin() {
  var work = document.forms['form_work'];
  var form = document.forms['form1'];
  form.elements['userid'].value = encodeField(work.elements['userid_work'].value);
  form.elements['password'].value = encodeField(work.elements['password_work'].value);
  work.elements['password_work'].value = '';
  form.submit();
}

function doCancel() {
  top.location.href = '/web/guest/ko/websys/webArch/mainFrame.cgi';
}

function onLoginKey(e) {
  if (e && e.keyCode === 13) {
    doLogin();
    return false;
  }
  return true;
}
