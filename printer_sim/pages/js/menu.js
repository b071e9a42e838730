// Work frame menu.
function openAddressBook() {
  location.href = '/web/entry/ko/address/adrsList.cgi';
}

function showHome() {
  location.href = '/web/guest/ko/websys/webArch/topPage.cgi';
}

function notAvailable() {
  var area = document.getElementById('noticeArea');
  if (area) {
    area.textContent = '이 기능은 이 장치의 웹 관리에서 사용할 수 없습니다.';
  }
}
