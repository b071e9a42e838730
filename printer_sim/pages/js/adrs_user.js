// Entry edit: choose which destination of the entry to change.
function userInit() {
  if (gPageConf.notice) {
    alert(gPageConf.notice);
  }
}

function goNext() {
  var f = document.forms['userForm'];
  if (!f.elements['isFolderDestIn'].checked) {
    if (f.elements['isMailDestIn'].checked) {
      alert('이메일 수신처는 이 화면에서 변경할 수 없습니다.');
    } else {
      alert('변경할 수신처를 선택하십시오.');
    }
    return;
  }
  location.href = '/web/entry/ko/address/adrsGetUserFolder.cgi?entryIndexIn=' +
      encodeURIComponent(f.elements['entryIndexIn'].value);
}

function goBack() {
  location.href = '/web/entry/ko/address/adrsList.cgi';
}
