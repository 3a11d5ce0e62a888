console.log("before");
break;
