// Address book list: filled from the device after a short delay. Every value
// is put into the page as text, never as markup.
var gLoadTimer = null;
var gLoadSerial = 0;
var kLoadingText = '로드 중...';
var kListUrl = '/web/entry/ko/address/adrsListLoadEntry.cgi';

function adrsInit() {
  if (gPageConf.notice) {
    alert(gPageConf.notice);
  }
  startLoad();
}

function setStatus(text) {
  document.getElementById('loadStatus').textContent = text;
}

function listBody() {
  return document.getElementById('ReportListArea_TableBody');
}

function clearRows() {
  var body = listBody();
  while (body.firstChild) {
    body.removeChild(body.firstChild);
  }
  document.getElementById('checkAll').checked = false;
}

function startLoad() {
  gLoadSerial++;
  if (gLoadTimer) {
    clearTimeout(gLoadTimer);
  }
  setStatus(kLoadingText);
  clearRows();
  var serial = gLoadSerial;
  gLoadTimer = setTimeout(function () { fetchEntries(serial); }, gPageConf.fillDelayMs);
}

function reloadList() {
  startLoad();
}

function fetchEntries(serial) {
  var xhr = new XMLHttpRequest();
  xhr.open('GET', kListUrl + '?dummy=' + new Date().getTime(), true);
  xhr.onreadystatechange = function () {
    if (xhr.readyState !== 4 || serial !== gLoadSerial) {
      return;
    }
    if (xhr.status === 200) {
      var data = null;
      try {
        data = JSON.parse(xhr.responseText);
      } catch (e) {
        data = null;
      }
      if (data) {
        fillRows(data.entries);
        setStatus(data.statusText);
        return;
      }
    }
    if (xhr.status === 403) {
      setStatus('세션이 만료되었습니다. 다시 로그인하십시오.');
      return;
    }
    // The device is busy: ask again a little later.
    gLoadTimer = setTimeout(function () { fetchEntries(serial); }, 1000);
  };
  xhr.send(null);
}

function textCell(text, className) {
  var td = document.createElement('td');
  if (className) {
    td.className = className;
  }
  td.textContent = text;
  return td;
}

function fillRows(entries) {
  var body = listBody();
  for (var i = 0; i < entries.length; i++) {
    var e = entries[i];
    var tr = document.createElement('tr');
    tr.className = (i % 2 === 0) ? 'rowEven' : 'rowOdd';
    var tick = document.createElement('td');
    tick.className = 'checkColumn';
    var box = document.createElement('input');
    box.type = 'checkbox';
    box.name = 'entryIndexIn';
    box.value = String(e.id);
    tick.appendChild(box);
    tr.appendChild(tick);
    tr.appendChild(textCell(e.number, 'numberCell'));
    tr.appendChild(textCell(e.name, 'nameCell'));
    var kind = document.createElement('td');
    var icon = document.createElement('img');
    icon.src = '/web/common/images/icon.gif';
    icon.width = 12;
    icon.height = 12;
    icon.alt = '';
    kind.appendChild(icon);
    kind.appendChild(document.createTextNode('\u00a0폴더'));
    tr.appendChild(kind);
    tr.appendChild(textCell(e.protocol, 'protocolCell'));
    body.appendChild(tr);
  }
}

function tickedIds() {
  var boxes = listBody().getElementsByTagName('input');
  var ids = [];
  for (var i = 0; i < boxes.length; i++) {
    if (boxes[i].name === 'entryIndexIn' && boxes[i].checked) {
      ids.push(boxes[i].value);
    }
  }
  return ids;
}

function toggleAll(box) {
  var boxes = listBody().getElementsByTagName('input');
  for (var i = 0; i < boxes.length; i++) {
    boxes[i].checked = box.checked;
  }
}

function doModify() {
  var ids = tickedIds();
  if (ids.length === 0) {
    alert('변경할 항목을 선택하십시오.');
    return;
  }
  if (ids.length > 1) {
    alert('항목을 하나만 선택하십시오.');
    return;
  }
  location.href = '/web/entry/ko/address/adrsGetUser.cgi?entryIndexIn=' + encodeURIComponent(ids[0]);
}

function doDelete() {
  var ids = tickedIds();
  if (ids.length === 0) {
    alert('삭제할 항목을 선택하십시오.');
    return;
  }
  if (gPageConf.locked) {
    // The operation panel holds the address book; the device drops the request.
    return;
  }
  if (!confirm('선택한 수신처를 삭제하시겠습니까?')) {
    return;
  }
  var query = [];
  for (var i = 0; i < ids.length; i++) {
    query.push('entryIndexIn=' + encodeURIComponent(ids[i]));
  }
  location.href = '/web/entry/ko/address/adrsDeleteConfirm.cgi?' + query.join('&');
}

function goTop() {
  location.href = '/web/guest/ko/websys/webArch/topPage.cgi';
}
