// Folder destination of one entry.
function folderInit() {
  changeProtocol();
}

function selectedProtocol() {
  var radios = document.forms['folderForm'].elements['folderProtocolIn'];
  for (var i = 0; i < radios.length; i++) {
    if (radios[i].checked) {
      return radios[i].value;
    }
  }
  return '';
}

function changeProtocol() {
  var row = document.getElementById('folderPortRow');
  if (row) {
    row.style.display = (selectedProtocol() === 'FTP') ? '' : 'none';
  }
}

function formatServerName(input) {
  var value = input.value;
  if (gPageConf.serverNameSuffix) {
    value = value + gPageConf.serverNameSuffix;
  }
  if (gPageConf.serverNamePadding) {
    value = gPageConf.serverNamePadding + value + gPageConf.serverNamePadding;
  }
  input.value = value;
}

function doNext() {
  var f = document.forms['folderForm'];
  if (selectedProtocol() === '') {
    alert('프로토콜을 선택하십시오.');
    return;
  }
  if (f.elements['folderServerName'].value.replace(/^\s+|\s+$/g, '') === '') {
    alert('서버 이름을 입력하십시오.');
    return;
  }
  if (gPageConf.locked) {
    // The operation panel holds the address book; the device drops the request.
    return;
  }
  if (!confirm('입력한 내용으로 폴더 수신처를 변경하시겠습니까?')) {
    return;
  }
  f.submit();
}

function goBack() {
  location.href = '/web/entry/ko/address/adrsList.cgi';
}
